// Resource and class names are found without regard to case.
#pragma once

#include <string_view>

bool SameResourceName(std::string_view a, std::string_view b);

// The program's icons, kept as data in the resources, as Qt images.
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "resources/icons.h"

QImage IconQImage(const IconImage& icon);
QPixmap IconPixmap(const IconImage& icon);
QIcon IconQIcon(const IconImage& icon);

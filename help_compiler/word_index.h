// A table of words looked up many times: control words of RTF, the first
// words of phrases, the words and pairs of words counted for phrases. Open
// addressing with a hash of a few instructions a byte: every word of a
// large text is looked up, most of them short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

template <typename Value>
class WordIndex {
 public:
  // Room for `words` words (the table keeps a quarter or more free).
  explicit WordIndex(std::size_t words = 0) {
    std::size_t slots = 16;
    while (slots < 2 * words) slots *= 2;
    slots_.resize(slots);
    mask_ = slots - 1;
  }

  // Adds `word` (not empty; it must outlive the table) with `value`; a word
  // added before keeps its first value. False when it was there.
  bool Add(std::string_view word, Value value) {
    if (2 * (used_ + 1) > slots_.size()) Grow();
    for (std::size_t slot = Hash(word);; slot = (slot + 1) & mask_) {
      Slot& s = slots_[slot];
      if (s.word.empty()) {
        s = {word, std::move(value)};
        ++used_;
        return true;
      }
      if (Same(s.word, word)) return false;
    }
  }

  // The value of `word`, added as Value{} when it is not in the table (the
  // table grows as it fills; `word` must outlive it).
  Value& operator[](std::string_view word) {
    if (2 * (used_ + 1) > slots_.size()) Grow();
    for (std::size_t slot = Hash(word);; slot = (slot + 1) & mask_) {
      Slot& s = slots_[slot];
      if (s.word.empty()) {
        s.word = word;
        ++used_;
        return s.value;
      }
      if (Same(s.word, word)) return s.value;
    }
  }

  std::size_t size() const { return used_; }

  // Calls f(word, value) for each word, in no particular order.
  template <typename F>
  void ForEach(F&& f) const {
    for (const Slot& s : slots_)
      if (!s.word.empty()) f(s.word, s.value);
  }

  // The value of `word`, null when it is not in the table.
  Value* Find(std::string_view word) {
    return const_cast<Value*>(static_cast<const WordIndex*>(this)->Find(word));
  }
  const Value* Find(std::string_view word) const {
    if (word.empty()) return nullptr;
    for (std::size_t slot = Hash(word);; slot = (slot + 1) & mask_) {
      const Slot& s = slots_[slot];
      if (s.word.empty()) return nullptr;
      if (Same(s.word, word)) return &s.value;
    }
  }

 private:
  struct Slot {
    std::string_view word;
    Value value{};
  };

  // Words are short: compared here, not by a call.
  static bool Same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) return false;
    return true;
  }

  std::size_t Hash(std::string_view word) const {
    std::uint32_t h = 2166136261u;
    for (char c : word) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return (h ^ (h >> 15)) & mask_;
  }

  void Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    for (Slot& s : old) {
      if (s.word.empty()) continue;
      std::size_t slot = Hash(s.word);
      while (!slots_[slot].word.empty()) slot = (slot + 1) & mask_;
      slots_[slot] = std::move(s);
    }
  }

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t used_ = 0;
};

#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace corvane::json::detail {

// The members of a parsed JSON object: in insertion order (a document written back keeps its
// order), with an index by name beside them once the object is large enough for a scan to
// cost more than the index, so that reading an object of N members, or looking each of them
// up, costs O(N) rather than O(N²).
//
// It is the parser's object type: the parser and the tree reach the members only through the
// operations below (and the vector's read-only ones), which keep the index in step. Reading
// never builds anything, so several threads may read one map at once.
template <class Key, class T, class IgnoredLess = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
struct MemberMap : std::vector<std::pair<const Key, T>, Allocator> {
  using key_type = Key;
  using mapped_type = T;
  using Container = std::vector<std::pair<const Key, T>, Allocator>;
  using iterator = typename Container::iterator;
  using const_iterator = typename Container::const_iterator;
  using size_type = typename Container::size_type;
  using value_type = typename Container::value_type;
  using key_compare = std::equal_to<>;

  // Below this many members a scan is as quick as a lookup, and no index is kept.
  static constexpr size_type kIndexFrom = 16;

  MemberMap() noexcept(noexcept(Container())) : Container{} {}
  explicit MemberMap(const Allocator& alloc) : Container{alloc} {}
  template <class It>
  MemberMap(It first, It last, const Allocator& alloc = Allocator()) : Container{alloc} {
    insert(first, last);
  }
  MemberMap(std::initializer_list<value_type> init, const Allocator& alloc = Allocator())
      : Container{alloc} {
    insert(init.begin(), init.end());
  }
  MemberMap(const MemberMap& other) : Container(other) { reindex(); }
  MemberMap(MemberMap&& other) noexcept
      : Container(std::move(other)), index_(std::move(other.index_)) {
    other.Container::clear();
  }
  MemberMap& operator=(const MemberMap& other) {
    if (this != &other) {
      Container::operator=(other);
      reindex();
    }
    return *this;
  }
  MemberMap& operator=(MemberMap&& other) noexcept {
    if (this != &other) {
      Container::operator=(std::move(other));
      index_ = std::move(other.index_);
      other.Container::clear();
    }
    return *this;
  }
  ~MemberMap() = default;

  template <class K>
  std::pair<iterator, bool> emplace(K&& key, T&& value) {
    if (auto found = find(key); found != this->end()) return {found, false};
    Container::emplace_back(std::forward<K>(key), std::forward<T>(value));
    if (index_) {
      index_->emplace(this->back().first, this->size() - 1);
    } else if (this->size() >= kIndexFrom) {
      reindex();
    }
    return {std::prev(this->end()), true};
  }

  template <class K>
  T& operator[](K&& key) {
    return emplace(std::forward<K>(key), T{}).first->second;
  }
  template <class K>
  const T& operator[](K&& key) const {
    return at(std::forward<K>(key));
  }

  template <class K>
  T& at(const K& key) {
    auto found = find(key);
    if (found == this->end()) throw std::out_of_range("key not found");
    return found->second;
  }
  template <class K>
  const T& at(const K& key) const {
    auto found = find(key);
    if (found == this->end()) throw std::out_of_range("key not found");
    return found->second;
  }

  template <class K>
  iterator find(const K& key) {
    return this->begin() + static_cast<std::ptrdiff_t>(position(key));
  }
  template <class K>
  const_iterator find(const K& key) const {
    return this->begin() + static_cast<std::ptrdiff_t>(position(key));
  }
  template <class K>
  size_type count(const K& key) const {
    return position(key) == this->size() ? 0 : 1;
  }

  template <class K, std::enable_if_t<!std::is_same_v<std::decay_t<K>, iterator> &&
                                          !std::is_same_v<std::decay_t<K>, const_iterator>,
                                      int> = 0>
  size_type erase(const K& key) {
    const size_type at = position(key);
    if (at == this->size()) return 0;
    erase(this->begin() + static_cast<std::ptrdiff_t>(at));
    return 1;
  }
  iterator erase(iterator pos) { return erase(pos, std::next(pos)); }
  iterator erase(iterator first, iterator last) {
    if (first == last) return first;
    const auto removed = std::distance(first, last);
    const auto offset = std::distance(this->begin(), first);
    // The keys are const, so members move down by being made anew in place.
    for (auto it = first; std::next(it, removed) != this->end(); ++it) {
      it->~value_type();
      new (&*it) value_type{std::move(*std::next(it, removed))};
    }
    Container::resize(this->size() - static_cast<size_type>(removed));
    reindex();
    return this->begin() + offset;
  }

  std::pair<iterator, bool> insert(value_type&& value) {
    return emplace(value.first, std::move(value.second));
  }
  std::pair<iterator, bool> insert(const value_type& value) {
    T copy = value.second;
    return emplace(value.first, std::move(copy));
  }
  template <class It>
  void insert(It first, It last) {
    for (; first != last; ++first) insert(*first);
  }

  void clear() noexcept {
    Container::clear();
    index_.reset();
  }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
      return std::hash<std::string_view>{}(text);
    }
  };
  using Index = std::unordered_map<Key, size_type, Hash, std::equal_to<>>;

  // The position of `key`, or size() when there is no such member.
  template <class K>
  size_type position(const K& key) const {
    if (index_) {
      auto found = index_->find(std::string_view(key));
      return found == index_->end() ? this->size() : found->second;
    }
    for (size_type i = 0; i < this->size(); ++i) {
      if (this->data()[i].first == key) return i;
    }
    return this->size();
  }

  void reindex() {
    if (this->size() < kIndexFrom) {
      index_.reset();
      return;
    }
    auto index = std::make_unique<Index>();
    index->reserve(this->size());
    for (size_type i = 0; i < this->size(); ++i) index->emplace(this->data()[i].first, i);
    index_ = std::move(index);
  }

  std::unique_ptr<Index> index_;
};

}  // namespace corvane::json::detail

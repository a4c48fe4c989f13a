/*
 * Stores a vector of unique_ptr, so growing, inserting and erasing move only the pointers, while
 * indexing and the iterators dereference them. Copying clones each element; moving hands over the
 * pointers themselves.
 */
#pragma once
// A growable list whose elements never move: pointers to them stay valid while other
// elements are added, inserted or removed (each element is allocated on its own).
// Indexing and iteration give the elements themselves.
#include <boost/iterator/indirect_iterator.hpp>
#include <cstddef>
#include <memory>
#include <vector>

template <typename T>
class stable_list {
    using storage = std::vector<std::unique_ptr<T>>;

  public:
    using iterator = boost::indirect_iterator<typename storage::iterator>;
    using const_iterator = boost::indirect_iterator<typename storage::const_iterator, const T>;

    stable_list() = default;
    stable_list(const stable_list& other) { copy_from(other); }
    stable_list& operator=(const stable_list& other) {
        // Without this test, self-assignment would clear the list and then copy from nothing.
        if (this != &other) {
            items_.clear();
            copy_from(other);
        }
        return *this;
    }
    // The elements change owner without being copied, so pointers to them stay valid and now
    // belong to the new list.
    stable_list(stable_list&&) = default;
    stable_list& operator=(stable_list&&) = default;

    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    // The index is not checked; i must be below size().
    T& operator[](size_t i) { return *items_[i]; }
    const T& operator[](size_t i) const { return *items_[i]; }
    T& front() { return *items_.front(); }
    const T& front() const { return *items_.front(); }
    T& back() { return *items_.back(); }
    const T& back() const { return *items_.back(); }

    void push_back(const T& value) { items_.push_back(std::make_unique<T>(value)); }
    // position may run from 0 to size(), where size() appends.
    void insert(size_t position, const T& value) {
        items_.insert(items_.begin() + position, std::make_unique<T>(value));
    }
    void erase(size_t position) { items_.erase(items_.begin() + position); }
    void pop_back() { items_.pop_back(); }
    void clear() { items_.clear(); }

    iterator begin() { return iterator(items_.begin()); }
    iterator end() { return iterator(items_.end()); }
    const_iterator begin() const { return const_iterator(items_.begin()); }
    const_iterator end() const { return const_iterator(items_.end()); }

  private:
    // Appends to whatever is present, so assignment has to clear first. Each element is
    // copy-constructed, which requires T to be copyable.
    void copy_from(const stable_list& other) {
        items_.reserve(other.items_.size());
        for (const auto& p : other.items_) items_.push_back(std::make_unique<T>(*p));
    }
    storage items_;
};

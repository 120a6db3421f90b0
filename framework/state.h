// Managed state keyed by type: each type holds at most one value for the whole run.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <typeindex>

namespace shell {

class StateRegistry {
 public:
  // Stores VALUE under T; a type registered already keeps its first value (false then).
  template <class T>
  bool manage(T value) {
    std::lock_guard<std::mutex> hold(lock_);
    auto [it, inserted] = values_.try_emplace(std::type_index(typeid(T)));
    if (inserted) it->second = std::make_shared<T>(std::move(value));
    return inserted;
  }

  // The value stored under T, or null. The value lives as long as any holder keeps it.
  template <class T>
  std::shared_ptr<T> get() const {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = values_.find(std::type_index(typeid(T)));
    if (it == values_.end()) return nullptr;
    return std::static_pointer_cast<T>(it->second);
  }

 private:
  mutable std::mutex lock_;
  std::map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace shell

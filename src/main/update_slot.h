// The update-download state: one lock around the pending file, its announced size and the
// bytes received. Registered empty by the setup hook; the update commands share it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>

struct UpdateSlot {
  std::mutex lock;
  std::optional<std::filesystem::path> path;  // none until the first begin
  uint64_t total = 0;                         // 0: unknown
  uint64_t received = 0;

  UpdateSlot() = default;
  // Managed state is stored by moving it in; the moved-to slot gets a lock of its own.
  UpdateSlot(UpdateSlot&& other) noexcept
      : path(std::move(other.path)), total(other.total), received(other.received) {}
};

// The fixture server for one test, and the clock helper the timing checks share.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "tests/fixtures/fixture_server.h"

namespace shared_signin::testing {

inline std::unique_ptr<fixtures::FixtureServer> start_fixture_server() {
  auto server = fixtures::FixtureServer::start();
  if (!server) {
    ADD_FAILURE() << server.error();
    std::abort();
  }
  return std::move(server).value();
}

inline double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace shared_signin::testing

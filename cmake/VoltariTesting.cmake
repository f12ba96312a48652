# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# The tests' XDG_RUNTIME_DIR (tests/TestEnvironment.cpp), private as the standard asks.
set(VOLTARI_TEST_RUNTIME_DIR ${PROJECT_BINARY_DIR}/test-runtime)
file(MAKE_DIRECTORY ${VOLTARI_TEST_RUNTIME_DIR})
file(CHMOD ${VOLTARI_TEST_RUNTIME_DIR} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
# voltari_add_test(<name> SOURCES <files...> LIBRARIES <targets...>)
# One GoogleTest executable, its cases registered with CTest when the tests run.
function(voltari_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/TestEnvironment.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    VOLTARI_TEST_RUNTIME_DIR="${VOLTARI_TEST_RUNTIME_DIR}"
    VOLTARI_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
    VOLTARI_CLI_PATH="$<TARGET_FILE:voltari-cli>"
    VOLTARI_PROJECT_VERSION="${PROJECT_VERSION}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    # One variable per property: gtest_discover_tests passes only a list's first entry on.
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ENVIRONMENT_MODIFICATION "LC_ALL=set:C.UTF-8")
endfunction()

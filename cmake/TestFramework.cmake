# Decides whether the test suite is built, in VANTOREL_BUILD_TESTS, from VANTOREL_TESTS: OFF never,
# ON always (a missing GoogleTest then stops the configuration), AUTO when GoogleTest is found. The
# tests need GoogleTest: on Linux the installed library (Debian's libgtest-dev), for Windows its
# sources (Debian's googletest), which tests/ builds for the target.
string(TOUPPER "${VANTOREL_TESTS}" vantorel_tests_choice)
set(VANTOREL_BUILD_TESTS OFF)
if(vantorel_tests_choice STREQUAL "AUTO" OR VANTOREL_TESTS)
    if(WIN32)
        set(VANTOREL_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
        if(EXISTS "${VANTOREL_GTEST_SOURCE_DIR}/CMakeLists.txt")
            set(VANTOREL_BUILD_TESTS ON)
        endif()
        set(vantorel_gtest_package googletest)
    else()
        find_package(GTest QUIET)
        set(VANTOREL_BUILD_TESTS ${GTest_FOUND})
        set(vantorel_gtest_package libgtest-dev)
    endif()
    if(NOT VANTOREL_BUILD_TESTS)
        if(vantorel_tests_choice STREQUAL "AUTO")
            message(STATUS "GoogleTest not found: the tests are not built (on Debian: apt-get "
                           "install ${vantorel_gtest_package}). The program builds as usual.")
        else()
            message(FATAL_ERROR "VANTOREL_TESTS is ON, but GoogleTest was not found. Install it "
                                "(on Debian: apt-get install ${vantorel_gtest_package}), or "
                                "configure with -DVANTOREL_TESTS=AUTO or OFF to build the program "
                                "without its tests.")
        endif()
    endif()
endif()

# What every test runs with, however ctest is started: the device key, and whatever a library
# files under the user's own folders (Qt's QML disk cache and settings, fontconfig's cache), stay
# in the build tree, so a test run leaves the user's home as it found it.
set(QM_TEST_HOME ${CMAKE_BINARY_DIR}/test-home)
set(QM_TEST_ENV
  "QUILLMERE_KEYSTORE_DIR=${CMAKE_BINARY_DIR}/test-keystore"
  "XDG_CACHE_HOME=${QM_TEST_HOME}/cache"
  "XDG_CONFIG_HOME=${QM_TEST_HOME}/config"
  "XDG_DATA_HOME=${QM_TEST_HOME}/data"
  "XDG_STATE_HOME=${QM_TEST_HOME}/state")

# qm_discover_tests(<target> LABELS <label> [ENVIRONMENT <var=value>...])
# One ctest test per GoogleTest case of <target>, run with QM_TEST_ENV and the extra variables.
function(qm_discover_tests target)
  cmake_parse_arguments(QD "" "LABELS" "ENVIRONMENT" ${ARGN})
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 TEST_LIST ${target}_TESTS PROPERTIES LABELS ${QD_LABELS})
  # gtest_discover_tests hands each property on as one word, which would keep only the first
  # variable of a list; so the environment is set by a script of its own, which ctest reads after
  # the discovered tests.
  set(_env ${QM_TEST_ENV} ${QD_ENVIRONMENT})
  set(_script ${CMAKE_CURRENT_BINARY_DIR}/${target}_environment.cmake)
  file(CONFIGURE OUTPUT ${_script} @ONLY CONTENT
    "if(@target@_TESTS)\n  set_tests_properties(\${@target@_TESTS} PROPERTIES ENVIRONMENT [==[@_env@]==])\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_script})
endfunction()

# qm_layer(NAME <target> DEPS <libs...>)
# One static library per layer folder: every .cpp in the folder except *_test.cpp,
# plus one GoogleTest executable of the folder's *_test.cpp files.
function(qm_layer)
  cmake_parse_arguments(QL "" "NAME" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(_tests)
    list(REMOVE_ITEM _src ${_tests})
  endif()
  if(NOT _src)
    # A layer whose first sources have not landed yet still links. Written only when its text
    # changes, so configuring again rebuilds nothing.
    set(_stub ${CMAKE_CURRENT_BINARY_DIR}/${QL_NAME}_empty.cpp)
    file(CONFIGURE OUTPUT ${_stub} CONTENT "namespace { [[maybe_unused]] int qm_empty_layer; }\n")
    set(_src ${_stub})
  endif()
  add_library(${QL_NAME} STATIC ${_src})
  target_include_directories(${QL_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${QL_NAME} PUBLIC ${QL_DEPS} PRIVATE qm_warnings)
  if(_tests)
    add_executable(${QL_NAME}_tests ${_tests})
    target_link_libraries(${QL_NAME}_tests PRIVATE ${QL_NAME} ${QL_TEST_DEPS} GTest::gtest_main qm_warnings)
    target_compile_definitions(${QL_NAME}_tests PRIVATE QM_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    # Tests never touch the user's own device key (QmTests.cmake).
    qm_discover_tests(${QL_NAME}_tests LABELS "${QL_NAME}")
  endif()
endfunction()

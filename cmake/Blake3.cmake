# The official BLAKE3 C implementation, as Debian ships it inside librust-blake3-dev.
file(GLOB _qm_blake3_dirs LIST_DIRECTORIES true /usr/share/cargo/registry/blake3-*/c)
list(SORT _qm_blake3_dirs)
list(LENGTH _qm_blake3_dirs _qm_blake3_n)
if(_qm_blake3_n EQUAL 0)
  message(FATAL_ERROR "BLAKE3 C sources not found: install librust-blake3-dev")
endif()
list(GET _qm_blake3_dirs -1 BLAKE3_C_DIR)
message(STATUS "BLAKE3 C sources: ${BLAKE3_C_DIR}")

set(_qm_blake3_src
  ${BLAKE3_C_DIR}/blake3.c
  ${BLAKE3_C_DIR}/blake3_dispatch.c
  ${BLAKE3_C_DIR}/blake3_portable.c)
set(_qm_blake3_defs "")
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|amd64")
  list(APPEND _qm_blake3_src
    ${BLAKE3_C_DIR}/blake3_sse2_x86-64_unix.S
    ${BLAKE3_C_DIR}/blake3_sse41_x86-64_unix.S
    ${BLAKE3_C_DIR}/blake3_avx2_x86-64_unix.S
    ${BLAKE3_C_DIR}/blake3_avx512_x86-64_unix.S)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "aarch64|arm64")
  list(APPEND _qm_blake3_src ${BLAKE3_C_DIR}/blake3_neon.c)
  list(APPEND _qm_blake3_defs BLAKE3_USE_NEON=1)
else()
  list(APPEND _qm_blake3_defs BLAKE3_NO_SSE2 BLAKE3_NO_SSE41 BLAKE3_NO_AVX2 BLAKE3_NO_AVX512)
endif()

add_library(blake3 STATIC ${_qm_blake3_src})
target_include_directories(blake3 SYSTEM PUBLIC ${BLAKE3_C_DIR})
target_compile_definitions(blake3 PRIVATE ${_qm_blake3_defs})

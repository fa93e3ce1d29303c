# Shared build helpers: one static library per source folder, test suites. No precompiled
# headers: loading one large header image into every unit cost more time than it saved once
# units compile in parallel, and it kept the compiler cache from serving other checkouts.

# Most of a unit's compile time goes to parsing the Qt and standard headers, so the files of a
# library are compiled in batches (a unity build): the headers are parsed once per batch. Names
# with internal linkage must therefore be unique within a folder. -DLUMO_UNITY=OFF compiles file
# by file, which also checks that every file includes what it uses.
option(LUMO_UNITY "Compile each library's files in batches" ON)

# lumo_library(NAME [GUI] DIR <folder> DEPENDS <libs...>)
# Builds every .cpp of the folder (not its subfolders) into a static library.
function(lumo_library name)
  cmake_parse_arguments(ARG "GUI" "DIR" "DEPENDS" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp ${ARG_DIR}/*.h)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  if(ARG_GUI)
    target_link_libraries(${name} PUBLIC Qt6::Widgets ${ARG_DEPENDS})
  else()
    target_link_libraries(${name} PUBLIC Qt6::Core ${ARG_DEPENDS})
  endif()
  if(LUMO_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  endif()
endfunction()

# The AddressSanitizer options of every suite.
set(LUMO_ASAN_OPTIONS "detect_leaks=1:detect_stack_use_after_return=1")

# lumo_tests(<folder> LIBS <libs...>)
# Every tests/<folder>/tst_*.cpp becomes one QtTest executable and one ctest test named
# <folder>/<file>, run headless.
function(lumo_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBS;LABELS;FIXTURES" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/tst_*.cpp)
  string(REPLACE "/" "_" prefix ${folder})
  foreach(src ${tests})
    get_filename_component(base ${src} NAME_WE)
    set(target ${prefix}_${base})
    add_executable(${target} ${src})
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    target_link_libraries(${target} PRIVATE lumo_testsupport ${ARG_LIBS})
    add_test(NAME ${folder}/${base} COMMAND ${target})
    set_tests_properties(${folder}/${base} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;LUMO_SOURCE_DIR=${CMAKE_SOURCE_DIR};LUMO_BIN_DIR=${LUMO_BIN_DIR}"
      TIMEOUT 300)
    if(LUMO_SANITIZE)
      # The sanitizers make the suites several times slower: the bound grows with them.
      set_tests_properties(${folder}/${base} PROPERTIES TIMEOUT 900)
      # Leaks inside the system's libraries (fonts, graphics) are not ours: they are suppressed.
      # One test function (a row of 50,000-row imports, say) may then take as long as a suite.
      set_property(TEST ${folder}/${base} APPEND PROPERTY ENVIRONMENT
        "QTEST_FUNCTION_TIMEOUT=900000"
        "ASAN_OPTIONS=${LUMO_ASAN_OPTIONS}"
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
        "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/sanitizer-leaks.supp:print_suppressions=0")
    endif()
    if(ARG_LABELS)
      set_tests_properties(${folder}/${base} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
    if(ARG_FIXTURES)
      set_tests_properties(${folder}/${base} PROPERTIES FIXTURES_REQUIRED "${ARG_FIXTURES}")
    endif()
  endforeach()
endfunction()

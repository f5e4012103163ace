# Helpers shared by every CMakeLists of the tree.

# Adds each listed folder; a folder without a CMakeLists.txt (a misspelt name) stops the
# configuration.
function(corvane_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(NOT EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${dir} has no CMakeLists.txt")
    endif()
    add_subdirectory(${dir})
  endforeach()
endfunction()

# Adds every direct subfolder that has a CMakeLists.txt, in name order: the test and benchmark
# trees, where a folder of data or helpers has none.
function(corvane_add_all_subdirectories)
  file(GLOB children LIST_DIRECTORIES true RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT children)
  foreach(dir IN LISTS children)
    if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${dir}" AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# corvane_library(NAME SOURCES ... [DEPS ...]): a static library whose headers are
# included relative to the repository root.
function(corvane_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    # A layer with headers only still gives its dependents a target.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}")
    if(ARG_DEPS)
      target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
    return()
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# corvane_add_test(NAME name [DEADLINE SECONDS] [SHOW DIR...] COMMAND command...): a CTest case
# whose command runs under tests/support/deadline.py, in a work folder of its own (its TMPDIR,
# removed however the case ends) and with a deadline of SECONDS (default 300). A case still
# running then prints the tree of its processes, every thread's stack of each program of this
# build, and the programs' output (the *.out, *.err and *.log files of the work folder and of
# each SHOW folder), then ends them and fails. CTest's own time-out, which shows none of that,
# comes a quarter of the deadline later (at least 30 s), the room the stacks take. A target
# named as the command's first word must be given as $<TARGET_FILE:...>.
function(corvane_add_test)
  cmake_parse_arguments(ARG "" "NAME;DEADLINE" "SHOW;COMMAND" ${ARGN})
  if(NOT ARG_NAME OR NOT ARG_COMMAND)
    message(FATAL_ERROR "corvane_add_test needs NAME and COMMAND")
  endif()
  if(NOT ARG_DEADLINE)
    set(ARG_DEADLINE 300)
  endif()
  math(EXPR grace "${ARG_DEADLINE} / 4")
  if(grace LESS 30)
    set(grace 30)
  endif()
  math(EXPR timeout "${ARG_DEADLINE} + ${grace}")
  set(shown)
  foreach(dir IN LISTS ARG_SHOW)
    list(APPEND shown --show ${dir})
  endforeach()
  add_test(NAME ${ARG_NAME}
           COMMAND ${CORVANE_PYTHON} ${PROJECT_SOURCE_DIR}/tests/support/deadline.py
                   ${ARG_DEADLINE} --grace ${grace} --programs ${PROJECT_BINARY_DIR} ${shown}
                   -- ${ARG_COMMAND})
  set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT ${timeout})
endfunction()

# The deadline of a GoogleTest suite (corvane_test) and of each of its shards.
set(CORVANE_SUITE_DEADLINE 600)

# corvane_test(NAME [THREADED] SOURCES ... [DEPS ...]): one GoogleTest executable, one CTest
# entry. Tests run with a pinned time zone and locale; each test makes its own device directory.
# THREADED marks a suite whose code under test runs threads of its own: it joins the target
# threaded_tests and the label "threaded", which the ThreadSanitizer build (CORVANE_TSAN) runs.
function(corvane_test name)
  cmake_parse_arguments(ARG "THREADED" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} corvane_testsupport GTest::gmock GTest::gtest_main)
  # Unoptimised, with gtest precompiled (tests/CMakeLists.txt says why).
  target_compile_options(${name} PRIVATE ${CORVANE_TEST_COMPILE_OPTIONS})
  target_precompile_headers(${name} REUSE_FROM corvane_test_pch)
  corvane_add_test(NAME ${name} DEADLINE ${CORVANE_SUITE_DEADLINE} COMMAND $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "TZ=Asia/Shanghai;LANG=C.UTF-8;LC_ALL=C.UTF-8;CORVANE_RESOURCES_DIR=${PROJECT_SOURCE_DIR}/resources;CORVANE_AUDIO_DRIVER=dummy")
  if(ARG_THREADED)
    set_property(TEST ${name} APPEND PROPERTY LABELS threaded)
    add_dependencies(threaded_tests ${name})
  endif()
  if(CORVANE_TSAN)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
      "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp second_deadlock_stack=1")
  endif()
endfunction()

# corvane_bench(NAME SOURCES ... [DEPS ...]): one Google Benchmark executable.
function(corvane_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()

# The platform libraries an extension's process holds. The runner links all of their code and
# exports its symbols; a plug-in links none of it and resolves its platform calls against the
# runner's, so the process has one copy of every singleton (main loop, bundle, defaults,
# fonts, the widget centre...).
set(CORVANE_EXTENSION_PLATFORM
  platform_extensions platform_intents platform_render platform_widgets platform_ui
  platform_system platform_net platform_security platform_json platform_foundation
  platform_base)

# corvane_extension_host(TARGET): links the executable TARGET as the runner of extensions is
# linked, so that it can load plug-ins: every object of the platform libraries above (not only
# those the program itself calls) with their symbols exported. The desktop window is left out:
# an extension's process never opens one, and without it the process does not load the
# window system's and the sound system's libraries (--as-needed drops what nothing calls).
function(corvane_extension_host target)
  set(libraries)
  foreach(lib IN LISTS CORVANE_EXTENSION_PLATFORM)
    get_target_property(type ${lib} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")  # a header-only layer has no objects
      target_sources(${target} PRIVATE
        "$<FILTER:$<TARGET_OBJECTS:${lib}>,EXCLUDE,/Desktop[A-Za-z]*\\.cpp\\.o$>")
    endif()
    list(APPEND libraries ${lib})
  endforeach()
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  target_link_options(${target} PRIVATE "LINKER:--as-needed")
  # The libraries again, for what their objects call (cairo, curl, ICU...).
  target_link_libraries(${target} PRIVATE ${libraries})
endfunction()

# corvane_extension(NAME LIBRARIES lib... SOURCES entry.cpp... [RESOURCES DIR] [BUNDLE DIR]):
# the plug-in NAME, a shared object built from its entry sources and the objects of its own
# static libraries (the deliverable's logic and the shared deliverable code, never the
# platform). It lands in its bundle directory (default bin/Extensions/NAME/, where the host
# finds it) with the files of RESOURCES (Info.json, localization/...; default: the folder
# "Resources" beside the CMakeLists).
function(corvane_extension name)
  cmake_parse_arguments(ARG "" "RESOURCES;BUNDLE" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT ARG_RESOURCES)
    set(ARG_RESOURCES "${CMAKE_CURRENT_SOURCE_DIR}/Resources")
  endif()
  set(bundle_dir "${PROJECT_BINARY_DIR}/bin/Extensions/${name}")
  if(ARG_BUNDLE)
    set(bundle_dir "${ARG_BUNDLE}")
  endif()
  add_library(${name} MODULE ${ARG_SOURCES})
  foreach(lib IN LISTS ARG_LIBRARIES)
    target_sources(${name} PRIVATE $<TARGET_OBJECTS:${lib}>)
    target_include_directories(${name} PRIVATE
      $<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name} PRIVATE
      $<TARGET_PROPERTY:${lib},INTERFACE_COMPILE_DEFINITIONS>)
    add_dependencies(${name} ${lib})
  endforeach()
  target_include_directories(${name} PRIVATE
    $<TARGET_PROPERTY:platform_extensions,INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_definitions(${name} PRIVATE
    $<TARGET_PROPERTY:platform_extensions,INTERFACE_COMPILE_DEFINITIONS>)
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX ".so" LIBRARY_OUTPUT_DIRECTORY "${bundle_dir}")
  # The bundle's files, copied again whenever one of them changes.
  file(GLOB_RECURSE resource_files CONFIGURE_DEPENDS "${ARG_RESOURCES}/*")
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${name}-resources.stamp")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${ARG_RESOURCES}" "${bundle_dir}"
    COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
    DEPENDS ${resource_files}
    COMMENT "Copying the bundle of ${name}")
  add_custom_target(${name}_bundle DEPENDS "${stamp}")
  add_dependencies(${name} ${name}_bundle)
endfunction()

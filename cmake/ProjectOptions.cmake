# Warning set, sanitizers and the core/window layering rule shared by every target.

add_library(ostrel_options INTERFACE)
target_compile_options(ostrel_options INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor>
  $<$<CXX_COMPILER_ID:MSVC>:/W4 /utf-8>)
if(OSTREL_WERROR)
  target_compile_options(ostrel_options INTERFACE
    $<$<CXX_COMPILER_ID:GNU,Clang>:-Werror> $<$<CXX_COMPILER_ID:MSVC>:/WX>)
endif()
if(OSTREL_SANITIZE)
  target_compile_options(ostrel_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(ostrel_options INTERFACE -fsanitize=address,undefined)
endif()
if(OSTREL_BUILD_FUZZ)
  # Coverage for libFuzzer in every library; only the fuzz targets link its main.
  target_compile_options(ostrel_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

# Core targets hold file formats and table operations; they must build without Qt so that
# they stay testable headless and reusable by the command-line companion.
set_property(GLOBAL PROPERTY OSTREL_CORE_TARGETS "")

# ostrel_core_library(NAME SOURCES...) declares a Qt-free static library.
function(ostrel_core_library name)
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC ostrel_options)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  set_property(GLOBAL APPEND PROPERTY OSTREL_CORE_TARGETS ${name})
endfunction()

# ostrel_ui_library(NAME SOURCES...) declares a Qt window library.
function(ostrel_ui_library name)
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC ostrel_options Qt6::Widgets)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# Fails the configure step when a core target reaches Qt, directly or through another target
# (static, object or INTERFACE library), also behind generator expressions or as a file path.
function(_ostrel_collect_links target out_var)
  set(seen ${${out_var}})
  get_target_property(type ${target} TYPE)
  set(links "")
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(direct ${target} LINK_LIBRARIES)
    if(direct)
      list(APPEND links ${direct})
    endif()
  endif()
  get_target_property(iface ${target} INTERFACE_LINK_LIBRARIES)
  if(iface)
    list(APPEND links ${iface})
  endif()
  foreach(lib IN LISTS links)
    # $<LINK_ONLY:Qt6::Core>, $<BUILD_INTERFACE:...>, ... : look at what they wrap.
    string(REGEX REPLACE "\\$<[A-Za-z_]+:" "" lib "${lib}")
    string(REPLACE ">" "" lib "${lib}")
    if(lib MATCHES "(^|[^A-Za-z0-9_])Qt[0-9]*::" OR lib MATCHES "^Qt[0-9]" OR lib MATCHES "(^|[/\\])(lib)?Qt[0-9][A-Za-z]*[.]")
      list(APPEND seen "QT:${lib}")
    elseif(TARGET ${lib} AND NOT lib IN_LIST seen)
      list(APPEND seen ${lib})
      set(${out_var} ${seen})
      _ostrel_collect_links(${lib} ${out_var})
      set(seen ${${out_var}})
    endif()
  endforeach()
  set(${out_var} ${seen} PARENT_SCOPE)
endfunction()

function(ostrel_check_core_targets)
  get_property(cores GLOBAL PROPERTY OSTREL_CORE_TARGETS)
  foreach(core IN LISTS cores)
    set(found "")
    _ostrel_collect_links(${core} found)
    foreach(item IN LISTS found)
      if(item MATCHES "^QT:")
        message(FATAL_ERROR "Core target '${core}' links Qt (${item}); core code must stay Qt-free.")
      endif()
    endforeach()
  endforeach()
endfunction()

# The troop tree page's template and icons, which ostrel and ostrel-cli read from troopsTree
# beside themselves.
set(OSTREL_TROOPS_TREE_FILES
  ${PROJECT_SOURCE_DIR}/troopsTree/template.htm ${PROJECT_SOURCE_DIR}/troopsTree/open.gif
  ${PROJECT_SOURCE_DIR}/troopsTree/close.gif ${PROJECT_SOURCE_DIR}/troopsTree/dian.gif)

# ostrel_troops_tree_beside(TARGET): copies them into troopsTree in the target's build folder,
# again whenever one of them changes.
function(ostrel_troops_tree_beside target)
  set(_outputs)
  foreach(f IN LISTS OSTREL_TROOPS_TREE_FILES)
    get_filename_component(_name ${f} NAME)
    add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/troopsTree/${_name}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${f} ${CMAKE_CURRENT_BINARY_DIR}/troopsTree/${_name}
      DEPENDS ${f})
    list(APPEND _outputs ${CMAKE_CURRENT_BINARY_DIR}/troopsTree/${_name})
  endforeach()
  add_custom_target(${target}_troops_tree ALL DEPENDS ${_outputs})
  add_dependencies(${target} ${target}_troops_tree)
endfunction()

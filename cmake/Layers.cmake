# The wall between the layers, kept by the compiler. Every source includes by top folder
# ("engine/core/Log.h", "game/core/Enums.h"); a target of a layer compiles against an include root
# in the build tree that holds links to the folders of that layer and those below it, and nothing
# else. An engine source that includes a game header therefore fails to compile, whatever the
# linker would have said. Roots are PUBLIC: a target sees what the targets it links may see.
#
#   ruckmoor_layer(engine_net LAYER engine)    # one line per target, after add_library
#
# ruckmoor_check_layers() runs once the whole tree is configured and stops the configure when a
# library in a layer folder has no layer, adds the whole source tree to its include path, or links
# a target of a layer above its own.
#
# Inside game/ the folders are layers of their own, from the ground up (RUCKMOOR_GAME_FOLDERS):
# the sources of game/<folder>/ form a target of layer game_<folder>, whose root holds game/ with
# links to that folder and the ones below it only. The rules raise events; the HUD listens.
#
# The compiler never sees a relative include ("../ui/UIGame.h" resolves beside the including file
# whatever the root says), nor a breach in a header only higher layers include; the include scan
# (IncludeRules.cmake, run at every build) refuses both.

include(${CMAKE_CURRENT_LIST_DIR}/LayerOrder.cmake)

# True when every folder `inner` may see is one `outer` may see too (a folder covers its own).
function(ruckmoor_layer_within inner outer out)
  set(${out} TRUE PARENT_SCOPE)
  foreach(folder IN LISTS RUCKMOOR_LAYER_FOLDERS_${inner})
    set(covered FALSE)
    foreach(wide IN LISTS RUCKMOOR_LAYER_FOLDERS_${outer})
      if(folder STREQUAL wide OR folder MATCHES "^${wide}/")
        set(covered TRUE)
      endif()
    endforeach()
    if(NOT covered)
      set(${out} FALSE PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# The include root of `layer`, made (or brought up to date) on first use in a configure.
function(ruckmoor_layer_root layer out)
  if(layer STREQUAL "top")
    set(${out} ${PROJECT_SOURCE_DIR} PARENT_SCOPE)
    return()
  endif()
  set(root ${PROJECT_BINARY_DIR}/layers/${layer})
  get_property(made GLOBAL PROPERTY RUCKMOOR_LAYER_ROOT_${layer})
  if(NOT made)
    file(MAKE_DIRECTORY ${root})
    # a folder a layer no longer may use loses its link (file(REMOVE) unlinks, never follows);
    # a game folder's root holds game/ as a directory of links, one level down
    file(GLOB present RELATIVE ${root} ${root}/* ${root}/game/*)
    foreach(name IN LISTS present)
      if(NOT name IN_LIST RUCKMOOR_LAYER_FOLDERS_${layer} AND IS_SYMLINK ${root}/${name})
        file(REMOVE ${root}/${name})
      endif()
    endforeach()
    foreach(folder IN LISTS RUCKMOOR_LAYER_FOLDERS_${layer})
      if(folder MATCHES "/" AND IS_SYMLINK ${root}/game)
        file(REMOVE ${root}/game)  # was the whole of game/ in an older tree
      endif()
      if(NOT IS_SYMLINK ${root}/${folder})
        get_filename_component(parent ${root}/${folder} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
      endif()
    endforeach()
    set_property(GLOBAL PROPERTY RUCKMOOR_LAYER_ROOT_${layer} TRUE)
  endif()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# ruckmoor_layer(target LAYER engine|matchmaking|net|services|game_<folder>|game|top)
function(ruckmoor_layer target)
  cmake_parse_arguments(L "" "LAYER" "" ${ARGN})
  if(NOT L_LAYER IN_LIST RUCKMOOR_LAYERS)
    message(FATAL_ERROR "ruckmoor_layer(${target}): LAYER must be one of ${RUCKMOOR_LAYERS}")
  endif()
  ruckmoor_layer_root(${L_LAYER} root)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  elseif(type MATCHES "_LIBRARY$")
    target_include_directories(${target} PUBLIC ${root})
  else()
    target_include_directories(${target} PRIVATE ${root})
  endif()
  set_target_properties(${target} PROPERTIES RUCKMOOR_LAYER ${L_LAYER})
endfunction()

# Every target defined in `dir` and below.
function(ruckmoor_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    ruckmoor_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(ruckmoor_check_layer_links target layer)
  get_target_property(direct ${target} LINK_LIBRARIES)
  get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
  foreach(dep IN LISTS direct interface)
    if(NOT TARGET ${dep})
      continue()
    endif()
    get_target_property(aliased ${dep} ALIASED_TARGET)
    if(aliased)
      set(dep ${aliased})
    endif()
    get_target_property(depLayer ${dep} RUCKMOOR_LAYER)
    if(NOT depLayer OR layer STREQUAL "top")
      continue()
    endif()
    ruckmoor_layer_within(${depLayer} ${layer} downward)
    if(NOT downward OR depLayer STREQUAL "top")
      message(FATAL_ERROR "${target} (layer ${layer}) links ${dep} of layer ${depLayer}: links go downward only")
    endif()
  endforeach()
endfunction()

# The include scan at every build: it reads the layered folders again whenever a source changes,
# and a breach stops the build with one line per include.
function(ruckmoor_include_scan)
  set(scanned)
  foreach(folder IN LISTS RUCKMOOR_SCANNED_FOLDERS)
    if(NOT folder MATCHES "/")
      file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
      list(APPEND scanned ${found})
    endif()
  endforeach()
  set(stamp ${PROJECT_BINARY_DIR}/layers/include_scan.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/IncludeRules.cmake
    DEPENDS ${scanned} ${PROJECT_SOURCE_DIR}/cmake/IncludeRules.cmake ${PROJECT_SOURCE_DIR}/cmake/LayerOrder.cmake
    COMMENT "Scanning the includes of the layered folders"
    VERBATIM)
  add_custom_target(include_scan ALL DEPENDS ${stamp})
endfunction()

function(ruckmoor_check_layers)
  ruckmoor_include_scan()
  ruckmoor_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
    string(REGEX REPLACE "/.*" "" folder "${rel}")
    get_target_property(layer ${target} RUCKMOOR_LAYER)
    get_target_property(type ${target} TYPE)
    if(NOT layer)
      if(folder IN_LIST RUCKMOOR_LAYERS AND type MATCHES "_LIBRARY$")
        message(FATAL_ERROR "${target} in ${rel}/ has no layer: add ruckmoor_layer(${target} LAYER ${folder})")
      endif()
      continue()
    endif()
    if(NOT layer STREQUAL "top")
      get_target_property(own ${target} INCLUDE_DIRECTORIES)
      get_target_property(published ${target} INTERFACE_INCLUDE_DIRECTORIES)
      foreach(include IN LISTS own published)
        string(REGEX REPLACE "/$" "" include "${include}")
        if(include STREQUAL PROJECT_SOURCE_DIR)
          message(FATAL_ERROR "${target} (layer ${layer}) adds the whole source tree to its include path; "
                              "ruckmoor_layer gives it the root it may see")
        endif()
      endforeach()
    endif()
    ruckmoor_check_layer_links(${target} ${layer})
  endforeach()
endfunction()

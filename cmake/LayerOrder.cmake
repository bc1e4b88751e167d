# The order of the layers, read by the build (Layers.cmake) and by the include scan
# (IncludeRules.cmake) alike, so the two never disagree.

# The game's folders, the lowest first: each may include the ones before it and itself.
set(RUCKMOOR_GAME_FOLDERS core presentation combat collectibles ui content)

# The top folders each layer may include from, its own included.
set(RUCKMOOR_LAYER_FOLDERS_engine engine)
set(RUCKMOOR_LAYER_FOLDERS_matchmaking engine matchmaking)
set(RUCKMOOR_LAYER_FOLDERS_net engine matchmaking net)
set(RUCKMOOR_LAYER_FOLDERS_services engine matchmaking services)
set(RUCKMOOR_LAYER_FOLDERS_game engine matchmaking net game)
set(RUCKMOOR_GAME_LAYERS)
set(below)
foreach(folder IN LISTS RUCKMOOR_GAME_FOLDERS)
  list(APPEND below game/${folder})
  set(RUCKMOOR_LAYER_FOLDERS_game_${folder} engine matchmaking net ${below})
  list(APPEND RUCKMOOR_GAME_LAYERS game_${folder})
endforeach()
unset(below)
# The folders the include scan reads, each with the layer its files belong to; a more precise
# folder after the one it lies in.
set(RUCKMOOR_SCANNED_FOLDERS engine matchmaking net services game)
set(RUCKMOOR_LAYER_OF_engine engine)
set(RUCKMOOR_LAYER_OF_matchmaking matchmaking)
set(RUCKMOOR_LAYER_OF_net net)
set(RUCKMOOR_LAYER_OF_services services)
set(RUCKMOOR_LAYER_OF_game game)
foreach(folder IN LISTS RUCKMOOR_GAME_FOLDERS)
  list(APPEND RUCKMOOR_SCANNED_FOLDERS game/${folder})
  set(RUCKMOOR_LAYER_OF_game/${folder} game_${folder})
endforeach()
# Every top folder of ours: an include that starts with one of these is the project's own.
set(RUCKMOOR_PROJECT_TOPS engine matchmaking net services game apps tests bench fuzz)

# `top`: executables, tests, benchmarks and fuzz targets see the whole tree.
set(RUCKMOOR_LAYERS engine matchmaking net services ${RUCKMOOR_GAME_LAYERS} game top)


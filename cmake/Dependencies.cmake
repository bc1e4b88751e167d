# Every third-party library the project uses, found once here (Debian packages; see scripts/install-deps.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

find_package(nlohmann_json 3 REQUIRED)
find_package(glm REQUIRED)
find_package(CLI11 REQUIRED)
find_package(pugixml REQUIRED)
find_package(CURL REQUIRED)
find_package(SDL2 REQUIRED)
find_package(OpenGL REQUIRED)
find_package(OpenAL REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
pkg_check_modules(NETTLE REQUIRED IMPORTED_TARGET nettle)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)

# Bullet: CMake's FindBullet module (the package's own config file is broken on Debian).
find_package(Bullet REQUIRED MODULE)
add_library(ruckmoor_bullet INTERFACE)
target_include_directories(ruckmoor_bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(ruckmoor_bullet INTERFACE ${BULLET_LIBRARIES})
add_library(Ruckmoor::Bullet ALIAS ruckmoor_bullet)

# Recast/Detour ship neither pkg-config nor CMake config files.
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIBRARY Recast REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
find_library(DETOUR_CROWD_LIBRARY DetourCrowd REQUIRED)
add_library(ruckmoor_recast INTERFACE)
target_include_directories(ruckmoor_recast SYSTEM INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(ruckmoor_recast INTERFACE ${DETOUR_CROWD_LIBRARY} ${DETOUR_LIBRARY} ${RECAST_LIBRARY})
add_library(Ruckmoor::Recast ALIAS ruckmoor_recast)

# Standalone Asio, header only.
find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)
add_library(ruckmoor_asio INTERFACE)
target_include_directories(ruckmoor_asio SYSTEM INTERFACE ${ASIO_INCLUDE_DIR})
target_compile_definitions(ruckmoor_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(ruckmoor_asio INTERFACE Threads::Threads)
add_library(Ruckmoor::Asio ALIAS ruckmoor_asio)

# stb (image write), header only.
find_path(STB_INCLUDE_DIR stb/stb_image_write.h REQUIRED)
add_library(ruckmoor_stb INTERFACE)
target_include_directories(ruckmoor_stb SYSTEM INTERFACE ${STB_INCLUDE_DIR})
add_library(Ruckmoor::Stb ALIAS ruckmoor_stb)

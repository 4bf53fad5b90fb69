# The web build's libraries: the static ones scripts/web-deps built (VELMORA_WEB_PREFIX), linked
# by path, since naming -lSDL2* would make emscripten fetch its own ports; fmt header-only.
set(VELMORA_WEB_PREFIX "" CACHE PATH "Prefix of the libraries scripts/web-deps built")
if(NOT EXISTS "${VELMORA_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "VELMORA_WEB_PREFIX (${VELMORA_WEB_PREFIX}) holds no web libraries: build with scripts/web")
endif()

# Exceptions are off by default in emscripten; the game reports errors with them.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)

function(velmora_web_library name file)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION "${VELMORA_WEB_PREFIX}/lib/${file}"
    INTERFACE_INCLUDE_DIRECTORIES "${VELMORA_WEB_PREFIX}/include;${VELMORA_WEB_PREFIX}/include/SDL2")
  target_link_libraries(${name} INTERFACE ${ARGN})
endfunction()
velmora_web_library(web::sdl2 libSDL2.a)
velmora_web_library(web::freetype libfreetype.a)
velmora_web_library(web::sdl2_ttf libSDL2_ttf.a web::freetype web::sdl2)
velmora_web_library(web::sdl2_image libSDL2_image.a web::sdl2)
velmora_web_library(web::sdl2_mixer libSDL2_mixer.a web::sdl2)
velmora_web_library(SQLite::SQLite3 libsqlite3.a)

# Debian's fmt headers (libfmt-dev), compiled into the game: only they, not the rest of /usr/include.
set(host_include "${CMAKE_BINARY_DIR}/host-include")
file(MAKE_DIRECTORY "${host_include}")
file(CREATE_LINK /usr/include/fmt "${host_include}/fmt" SYMBOLIC)
add_library(fmt::fmt-header-only INTERFACE IMPORTED GLOBAL)
set_target_properties(fmt::fmt-header-only PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${host_include}"
  INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1)

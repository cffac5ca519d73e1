# The web app: the same engine, screens and product as the desktop program, with the web backend
# (src/platform/web) and a page that owns the loop. What the browser cannot have is left out
# here: the JVM and JNI, spawning programs, loading libraries at run time, the worker thread of
# the packaged-asset reads, the desktop window and the product tools.
# PACKDECK_WEB_DEPS: the prefix tools/web/deps.sh built SDL2, SDL2_ttf, SDL2_image, FreeType,
# HarfBuzz, libdeflate and zlib into. PACKDECK_WEB_PRODUCT: a built product folder (the desktop
# build's product/), packed as it is.
set(PACKDECK_WEB_DEPS "" CACHE PATH "prefix of the libraries built for the web")
set(PACKDECK_WEB_PRODUCT "" CACHE PATH "built product folder to pack")
set(PACKDECK_WEB_FONTS "/usr/share/fonts/truetype/noto" CACHE PATH "folder of the Noto fonts to pack")
if(NOT EXISTS "${PACKDECK_WEB_DEPS}/lib/libSDL2.a")
  message(FATAL_ERROR "PACKDECK_WEB_DEPS (${PACKDECK_WEB_DEPS}) holds no web build of SDL2: run scripts/web")
endif()
if(NOT EXISTS "${PACKDECK_WEB_PRODUCT}/profile.json")
  message(FATAL_ERROR "PACKDECK_WEB_PRODUCT (${PACKDECK_WEB_PRODUCT}) is not a built product: run scripts/web")
endif()

# Header-only libraries come from the host's Debian packages, each folder alone on the path.
set(host_headers ${CMAKE_BINARY_DIR}/host_headers)
file(MAKE_DIRECTORY ${host_headers})
file(CREATE_LINK /usr/include/nlohmann ${host_headers}/nlohmann SYMBOLIC)

# This toolchain's libc++ keeps coroutines under std::experimental, which its compiler warns of
# (compat/coroutine gives std's <coroutine> on the compiler's own builtins);
# WebAssembly tail calls carry the coroutines' symmetric hand-off. Only the calls that must be
# tail calls are: this compiler's own sibling-call tail calls hand a callee pointers into the
# caller's frame after it is gone (a shared_ptr argument's control block came back freed).
# Exceptions are WebAssembly's own. The compiler may use WebAssembly's vector operations (every
# browser with tail calls has them): pixel loops fill and blend four pixels at a time.
set(web_flags -mtail-call -fno-optimize-sibling-calls -fwasm-exceptions -msimd128)
add_compile_options(${web_flags})
add_link_options(${web_flags})
# How the code is optimised (measured in docs/web.md: -Oz throughout makes the wasm 12 % smaller,
# 8 % as gzip, but binaryen's -Oz passes at the link cost the turning figure's frames): the code for
# size, the drawing's own sources (each frame's pixels) for speed, the link at -O3. Given after
# the build type's flags, so they win; each setting empty keeps that measured choice.
set(PACKDECK_WEB_OPT_COMPILE "" CACHE STRING "optimisation flags of the web build's compile (empty: -Oz)")
set(PACKDECK_WEB_OPT_DRAW "" CACHE STRING "optimisation flags of the drawing's sources (empty: -O3)")
set(PACKDECK_WEB_OPT_LINK "" CACHE STRING "optimisation flags of the link and binaryen's passes (empty: -O3)")
set(web_opt -Oz)
set(web_draw_opt -O3)
set(web_link_opt -O3)
if(PACKDECK_WEB_OPT_COMPILE)
  separate_arguments(web_opt UNIX_COMMAND "${PACKDECK_WEB_OPT_COMPILE}")
endif()
if(PACKDECK_WEB_OPT_DRAW)
  separate_arguments(web_draw_opt UNIX_COMMAND "${PACKDECK_WEB_OPT_DRAW}")
endif()
if(PACKDECK_WEB_OPT_LINK)
  separate_arguments(web_link_opt UNIX_COMMAND "${PACKDECK_WEB_OPT_LINK}")
endif()
add_compile_options(${web_opt})
add_link_options(${web_link_opt})
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/src/platform/web/compat)
include_directories(SYSTEM ${host_headers} ${PACKDECK_WEB_DEPS}/include ${PACKDECK_WEB_DEPS}/include/SDL2)

file(GLOB platform_sources CONFIGURE_DEPENDS src/platform/*.cpp)
file(GLOB engine_sources CONFIGURE_DEPENDS src/engine/*.cpp)
file(GLOB app_sources CONFIGURE_DEPENDS src/profile/*.cpp src/screens/*.cpp src/screens/main_controller/*.cpp
     src/install/*.cpp src/gallery/*.cpp)
# The parts both backends compose, and the web backend's own; nothing of the desktop's.
file(GLOB portable_sources CONFIGURE_DEPENDS src/platform/local_ads/*.cpp src/platform/render/*.cpp
     src/platform/posix/*.cpp src/platform/java_stand_in/*.cpp)
file(GLOB_RECURSE web_sources CONFIGURE_DEPENDS src/platform/web/*.cpp)
list(APPEND web_sources src/web_main.cpp)
# The shell is the page; the script runner as on the desktop; no product tools.
file(GLOB automation_sources CONFIGURE_DEPENDS src/host/*.cpp src/host/web/*.cpp src/automation/*.cpp)

file(GLOB draw_sources CONFIGURE_DEPENDS src/platform/render/*.cpp)
set_source_files_properties(${draw_sources} PROPERTIES COMPILE_OPTIONS "${web_draw_opt}")
add_executable(packdeck ${platform_sources} ${engine_sources} ${app_sources} ${portable_sources} ${web_sources}
               ${automation_sources})
target_include_directories(packdeck PRIVATE src)
# The program's memcpy is WebAssembly's block copy (bulk memory, which every browser with tail
# calls has). Only there: this toolchain would make thread_local storage real with it elsewhere.
set_source_files_properties(src/platform/web/system/memory_copy.cpp PROPERTIES COMPILE_OPTIONS -mbulk-memory)
target_compile_definitions(packdeck PRIVATE PACKDECK_VERSION="${PROJECT_VERSION}" PACKDECK_INSTALLED_PRODUCT="product")
set_target_properties(packdeck PROPERTIES SUFFIX ".js")
target_link_libraries(packdeck PRIVATE
  ${PACKDECK_WEB_DEPS}/lib/libSDL2_ttf.a ${PACKDECK_WEB_DEPS}/lib/libSDL2_image.a ${PACKDECK_WEB_DEPS}/lib/libSDL2.a
  ${PACKDECK_WEB_DEPS}/lib/libharfbuzz.a ${PACKDECK_WEB_DEPS}/lib/libfreetype.a
  ${PACKDECK_WEB_DEPS}/lib/libdeflate.a ${PACKDECK_WEB_DEPS}/lib/libz.a)

# The product and the fonts are packed beside the program and loaded before main runs, in the
# folders the program looks in (/product, /fonts). They are staged as plain files first (the
# built product links some of its parts to their sources).
set(web_stage ${CMAKE_BINARY_DIR}/stage)
# Staged afresh on every build (a few megabytes): the product is built elsewhere, so its files'
# changes are not this build's to track. The program is linked again only when a file changed.
add_custom_target(web_stage
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${web_stage}.new
  COMMAND ${CMAKE_COMMAND} -E make_directory ${web_stage}.new/product ${web_stage}.new/fonts
  COMMAND cp -rL ${PACKDECK_WEB_PRODUCT}/profile.json ${PACKDECK_WEB_PRODUCT}/strings.json
          ${PACKDECK_WEB_PRODUCT}/scenes ${PACKDECK_WEB_PRODUCT}/assets ${web_stage}.new/product/
  # The big files the first screens do not show are fetched by the page when first needed.
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/web/split_later.py ${web_stage}.new/product ${web_stage}.new/later
  # The fonts only with the letters the product and the program's words use (a tenth of them).
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/web/subset_fonts.py ${PACKDECK_WEB_PRODUCT} ${CMAKE_SOURCE_DIR}/src
          ${PACKDECK_WEB_FONTS} ${web_stage}.new/fonts
          NotoSans-Regular.ttf NotoSans-Bold.ttf NotoSansArabic-Regular.ttf NotoSansArabic-Bold.ttf
  COMMAND sh -c "if diff -r '${web_stage}.new' '${web_stage}' >/dev/null 2>&1; then rm -rf '${web_stage}.new'; else rm -rf '${web_stage}' && mv '${web_stage}.new' '${web_stage}' && touch '${CMAKE_BINARY_DIR}/stage.changed'; fi"
  COMMENT "Staging the product and the fonts for the web"
  VERBATIM)
add_dependencies(packdeck web_stage)
if(NOT EXISTS ${CMAKE_BINARY_DIR}/stage.changed)
  file(TOUCH ${CMAKE_BINARY_DIR}/stage.changed)
endif()
target_link_options(packdeck PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sFORCE_FILESYSTEM=1
  -sEXPORTED_RUNTIME_METHODS=[ccall,FS] -sEXIT_RUNTIME=0
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/src/platform/web/packdeck.js"
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/src/platform/web/a11y.js"
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/src/platform/web/files/storage.js"
  "SHELL:--preload-file ${web_stage}/product@/product"
  "SHELL:--preload-file ${web_stage}/fonts@/fonts")
set_property(TARGET packdeck APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/packdeck.js
             ${CMAKE_SOURCE_DIR}/src/platform/web/a11y.js
             ${CMAKE_SOURCE_DIR}/src/platform/web/files/storage.js
             ${CMAKE_BINARY_DIR}/stage.changed)

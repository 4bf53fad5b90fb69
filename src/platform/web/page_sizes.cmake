# Writes the page's loader with the sizes of the program and its data filled in, so that the
# loading bar knows its end even where the host compresses the files (no usable Content-Length).
# cmake -DLOADER_IN=... -DLOADER_OUT=... -DPAGE=... -P page_sizes.cmake
file(SIZE "${PAGE}/velmora.wasm" VELMORA_WASM_BYTES)
file(SIZE "${PAGE}/velmora.data" VELMORA_DATA_BYTES)
configure_file("${LOADER_IN}" "${LOADER_OUT}" @ONLY)

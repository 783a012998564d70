# The surface layer, the engine loop and the tile map.
list(APPEND QUARN_DDRAW_SOURCES DDraw.cpp FrameFile.cpp)

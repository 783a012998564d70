# Sprites, bitmap fonts and buttons. The blend kernels are one file per instruction set; only the
# file of an instruction set is built for it, and the CPU is asked once before any is used.
list(APPEND QUARN_DDRAW_SOURCES
  BlendScalar.cpp
  BlendSse2.cpp
  BlendAvx2.cpp
)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set_source_files_properties(BlendSse2.cpp PROPERTIES COMPILE_OPTIONS "-msse2")
  set_source_files_properties(BlendAvx2.cpp PROPERTIES COMPILE_OPTIONS "-mavx2")
endif()
list(APPEND QUARN_DDRAW_SOURCES Sprite.cpp)
if(TARGET quarn_media)
  list(APPEND QUARN_DDRAW_LIBS quarn_media)
endif()
list(APPEND QUARN_DDRAW_SOURCES Font.cpp Button.cpp)
set_source_files_properties(Font.cpp PROPERTIES COMPILE_DEFINITIONS "QUARN_DATA_DIR=\"${QUARN_DATA_DIR}\"")

# Creates the folders of the program and an empty database on first build;
# an existing database is never touched, so a build keeps the user's data.
file(MAKE_DIRECTORY "${APP_DIR}/config" "${APP_DIR}/Tmp" "${APP_DIR}/images" "${APP_DIR}/skins")
if(NOT EXISTS "${APP_DIR}/Tovenmark.db")
  file(WRITE "${APP_DIR}/Tovenmark.db" "")
endif()
file(GLOB _images "${IMAGES_SRC}/*")
if(_images)
  file(COPY ${_images} DESTINATION "${APP_DIR}/images")
endif()
file(GLOB _skins "${SKINS_SRC}/*")
if(_skins)
  file(COPY ${_skins} DESTINATION "${APP_DIR}/skins")
endif()

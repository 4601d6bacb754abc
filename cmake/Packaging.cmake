# cpack -G DEB: a Debian package of what cmake --install puts in place, under /usr. Its library
# dependencies are computed from the installed program (dpkg-shlibdeps); the tools it drives are
# named here: ffmpeg is needed for every conversion, yt-dlp is recommended (a copy beside the
# program or the per-user tools folder can stand in for it).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quaverly)
set(CPACK_PACKAGE_VENDOR Orvenna)
set(CPACK_PACKAGE_CONTACT Orvenna)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Turn YouTube video pages into audio files")
set(CPACK_PACKAGE_DESCRIPTION "Paste a video page's address, see its title in the job list, press Convert and get\
 MP3, MP2, WAV, WMA, OGG, FLAC, AC3 or AAC files. Drives yt-dlp and FFmpeg.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.orvenna.com/Quaverly/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS ffmpeg)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS yt-dlp)
include(CPack)

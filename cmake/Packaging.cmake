# A Debian package of both programs (cpack -G DEB in the build folder): everything `cmake --install`
# installs, under /usr. The libraries the programs link are found by dpkg-shlibdeps (dpkg-dev);
# what they only load at run time is named here.
set(TOVIN_PACKAGE_CONTACT "Vestrel" CACHE STRING "The package's maintainer (name <address>)")

set(CPACK_PACKAGE_NAME tovin-generator)
set(CPACK_PACKAGE_VENDOR Vestrel)
set(CPACK_PACKAGE_CONTACT "${TOVIN_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tone generator and tone-script editor for the sound card")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Tovin Generator (tovinator) plays test tones through the sound card: a constant frequency or a\n"
    "linear or logarithmic sweep, as sine, square or triangle wave, optionally pulsed, at a level set\n"
    "in 1 dB steps. It plays unattended tone scripts and renders them to WAV files. Pandrel (pandrel)\n"
    "edits the tone scripts. The windows speak German.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its platform plugins (X11, Wayland) at run time: no window without them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# ALSA reaches PulseAudio and PipeWire through these plugins; the toolkit's own German texts (the
# standard dialogs' buttons) come from the translations.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libasound2-plugins, qt6-translations-l10n")

include(CPack)

# Part of `cmake --install`: writes the relay's systemd unit with ExecStart
# naming the relay where this install puts it.
set(bindir "${VELLOMAR_BINDIR}")
if(NOT IS_ABSOLUTE "${bindir}")
  set(bindir "${CMAKE_INSTALL_PREFIX}/${bindir}")
endif()
cmake_path(SET relay NORMALIZE "${bindir}/vellomar-relay")
# systemd reads "%" as a specifier and splits the command line at spaces.
string(REPLACE "%" "%%" relay "${relay}")
if(relay MATCHES "[ \t]")
  set(relay "\"${relay}\"")
endif()
set(VELLOMAR_RELAY_EXECUTABLE "${relay}")

# Staged per destination, so that two installs at once do not share a file.
string(MD5 destination "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(unit "${VELLOMAR_UNIT_STAGING}/${destination}/vellomar-relay.service")
configure_file("${VELLOMAR_UNIT_TEMPLATE}" "${unit}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/systemd/system" TYPE FILE FILES "${unit}")

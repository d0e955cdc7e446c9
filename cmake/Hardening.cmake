# Debian's hardening flags, as dpkg-buildflags gives them with hardening=+all on amd64: bounds
# checks of the C library (fortify), the stack protector, format checks, and a read-only
# relocation table bound at start-up (relro, bind now). _FORTIFY_SOURCE needs the optimiser, so
# it is left out of a build without it (Debug), where it would only warn.
option(CORVANEL_HARDENING "Build with Debian's hardening flags" ON)
if(CORVANEL_HARDENING)
  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security
    "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()

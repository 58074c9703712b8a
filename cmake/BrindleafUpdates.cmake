# ---- Updates and issue reports: hosts, keys and the signature check ----------------------
# The maker's hosts, the issue endpoint's publishable key and the public key that release
# images are signed with are build settings. Unset, they name hosts under ".invalid", so a
# build without them fails cleanly into "unable to reach" instead of talking to anyone.
set(BRINDLEAF_WEB_HOST "brindleaf.invalid" CACHE STRING
    "Web host serving the release feed (/releases/latest.json) and the release pages")
set(BRINDLEAF_CODE_HOST "code.brindleaf.invalid" CACHE STRING
    "Code-hosting host whose release images may be downloaded")
set(BRINDLEAF_CODE_ASSET_HOST "objects.code.brindleaf.invalid" CACHE STRING
    "First asset host of the code-hosting service")
set(BRINDLEAF_CODE_RELEASE_ASSET_HOST "release-assets.code.brindleaf.invalid" CACHE STRING
    "Second asset host of the code-hosting service")
set(BRINDLEAF_API_HOST "api.brindleaf.invalid" CACHE STRING
    "API host taking issue reports (/functions/v1/submit-bug-report)")
set(BRINDLEAF_API_PUBLISHABLE_KEY "" CACHE STRING
    "Publishable key of the issue-report backend, sent in the apikey header")
set(BRINDLEAF_UPDATE_SIGNING_PUBLIC_KEY "" CACHE STRING
    "Ed25519 public key (base64 of the 32 raw bytes) that release images must be signed with; empty: no update installs")

set(BRINDLEAF_UPDATES_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/src/updates/UpdateBuildSettings.h.in
               ${BRINDLEAF_UPDATES_GENERATED_DIR}/updates/UpdateBuildSettings.h @ONLY)

# Attaches the settings header to the library that holds src/updates.
function(brindleaf_attach_update_settings target)
    target_include_directories(${target} PUBLIC ${BRINDLEAF_UPDATES_GENERATED_DIR})
endfunction()

# The end-to-end update test runs a small stand-in program packed as the application.
function(brindleaf_add_update_probe core_target)
    add_executable(brindleaf-update-probe
        ${CMAKE_SOURCE_DIR}/tests/integration/updates/probe/UpdateProbeMain.cxx)
    target_compile_options(brindleaf-update-probe PRIVATE ${BRINDLEAF_WARNINGS})
    target_link_libraries(brindleaf-update-probe PRIVATE ${core_target})
    if(TARGET brindleaf_integration_tests)
        add_dependencies(brindleaf_integration_tests brindleaf-update-probe)
    endif()
endfunction()

# ---- end of updates and issue reports ------------------------------------------------------

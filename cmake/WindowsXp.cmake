# For every binary we ship: its PE header names Windows XP (5.1) as the
# oldest system it runs on, the same claim that the import table test checks
# against XP SP3's exports (tests/windows_xp/).
function(vantrel_windows_xp_binary target)
    target_link_options(${target} PRIVATE
        -Wl,--major-os-version,5,--minor-os-version,1
        -Wl,--major-subsystem-version,5,--minor-subsystem-version,1)
endfunction()

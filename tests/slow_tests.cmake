# Read by ctest once the tests are listed. The tests that take minutes under the sanitizers are given their cost, in
# seconds of a full run, so that ctest starts them first, even in a build that has not run them yet, and the last of
# them does not end the run alone. Once they have run, ctest weighs in what it measured.
set(slow_tests
    "^ResizedWindowJourney[.]" 450
    "^BattleDrawing[.]APansEdges" 400
    "^FrameCountsTest[.]" 300
    "^BattlePanSequences[.]" 220
    "^BattleDrawing[.](AReadiedPanAmongOtherChanges|APansFramesComposedInMemory|BetweenWavesTheLayersOwnPictures)" 200
    "^PlainPng[.]ReadsEveryBakedPicture" 180
    "^BattleDrawing[.]APanResizedInMotion" 120
    "^EachKey/DamagedSaveTest[.]" 110)
list(LENGTH slow_tests length)
math(EXPR last "${length} - 2")
foreach(test IN LISTS quorvane-tests_TESTS)
    foreach(at RANGE 0 ${last} 2)
        list(GET slow_tests ${at} pattern)
        if(test MATCHES "${pattern}")
            math(EXPR at "${at} + 1")
            list(GET slow_tests ${at} cost)
            set_tests_properties("${test}" PROPERTIES COST ${cost})
            break()
        endif()
    endforeach()
endforeach()

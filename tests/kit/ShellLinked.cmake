# Fails unless a built deliverable holds the kit's effect-plug-in shell, which it links
# but never creates. Arguments: -DNM=<nm> -DBINARY=<file>.
execute_process(COMMAND "${NM}" -C "${BINARY}" OUTPUT_VARIABLE symbols RESULT_VARIABLE result)

if(NOT result EQUAL 0)
    message(FATAL_ERROR "nm could not read ${BINARY}")
endif()

foreach(symbol IN ITEMS
        "morvel::MorvelProcessor::processBlock"
        "morvel::MorvelProcessor::timerCallback"
        "morvel::MorvelBoard::MorvelBoard"
        "morvel::CurveDisplay::update"
        "morvel::FramedEditor::paint"
        "morvel::makeMorvelEditor"
        "morvel::analyseTrack"
        "morvel::MorvelLookAndFeel::drawRotarySlider")
    string(FIND "${symbols}" "${symbol}" at)

    if(at EQUAL -1)
        message(FATAL_ERROR "${BINARY} lacks ${symbol}")
    endif()
endforeach()

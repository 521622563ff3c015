# Fails unless a built deliverable holds the kit's effect-plug-in shell, which it links
# but never creates. Arguments: -DNM=<nm> -DBINARY=<file>.
#
# Each function must be defined under its whole name: a line of nm's demangled output
# whose symbol is the name followed by its parameter list, nothing else. A guard
# variable, a lambda inside the function or a longer name that contains it does not count.
execute_process(COMMAND "${NM}" -C "${BINARY}" OUTPUT_VARIABLE symbols RESULT_VARIABLE result)

if(NOT result EQUAL 0)
    message(FATAL_ERROR "nm could not read ${BINARY}")
endif()

# Lines are matched between newlines, so the whole output is framed by one on each side.
set(symbols "\n${symbols}\n")
string(REPLACE "\r" "" symbols "${symbols}")

foreach(symbol IN ITEMS
        "morvel::MorvelProcessor::processBlock"
        "morvel::MorvelProcessor::timerCallback"
        "morvel::MorvelBoard::MorvelBoard"
        "morvel::CurveDisplay::update"
        "morvel::FramedEditor::paint"
        "morvel::makeMorvelEditor"
        "morvel::analyseTrack"
        "morvel::MorvelLookAndFeel::drawRotarySlider")
    # address, a code symbol's type letter, the name, its parameters, an optional const.
    string(REGEX MATCH "\n[0-9A-Fa-f]+ [TtWw] ${symbol}\\([^()\n]*\\)( const)?\n" line "${symbols}")

    if(line STREQUAL "")
        message(FATAL_ERROR "${BINARY} lacks ${symbol}")
    endif()
endforeach()

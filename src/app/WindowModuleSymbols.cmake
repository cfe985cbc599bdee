# Writes, from the window module's dynamic symbols, the two files the game's
# link takes so that the module finds the engine in the game:
#   EXTERN_OUT  a linker script naming every engine symbol the module leaves
#               undefined, so the linker takes those parts of the engine into
#               the game even where the game itself never calls them;
#   EXPORT_OUT  the dynamic list of every engine symbol the module uses or
#               defines, which the game exports, so both share one copy of
#               each (inline functions' statics included).
# Run as: cmake -DNM=nm -DMODULE=crust-window.so -DEXTERN_OUT=... -DEXPORT_OUT=... -P WindowModuleSymbols.cmake
cmake_minimum_required(VERSION 3.20)
foreach(kind undefined defined)
  execute_process(COMMAND "${NM}" --dynamic --${kind}-only --format=just-symbols "${MODULE}"
    OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} could not read ${MODULE}")
  endif()
  string(REPLACE "\n" ";" lines "${text}")
  # The engine's names: everything mangled in namespace engine.
  list(FILTER lines INCLUDE REGEX "6engine")
  list(SORT lines)
  set(${kind} ${lines})
endforeach()
if(NOT undefined)
  message(FATAL_ERROR "${MODULE} uses nothing of the engine: not the window module?")
endif()

set(extern "/* Written by WindowModuleSymbols.cmake from ${MODULE}. */\nEXTERN(\n")
foreach(symbol ${undefined})
  string(APPEND extern "  ${symbol}\n")
endforeach()
string(APPEND extern ")\n")

set(exported ${undefined} ${defined})
list(REMOVE_DUPLICATES exported)
list(SORT exported)
set(export "{\n")
foreach(symbol ${exported})
  string(APPEND export "  ${symbol};\n")
endforeach()
string(APPEND export "};\n")

# Rewritten only when changed, so the game is relinked only then.
foreach(pair "extern;EXTERN_OUT" "export;EXPORT_OUT")
  list(GET pair 0 content)
  list(GET pair 1 out)
  file(WRITE "${${out}}.new" "${${content}}")
  file(COPY_FILE "${${out}}.new" "${${out}}" ONLY_IF_DIFFERENT)
  file(REMOVE "${${out}}.new")
endforeach()

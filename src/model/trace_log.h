// The trace log "Dbg.txt": one line for each decoded record, naming its scan position. The
// templates of every record stand here together.
#ifndef QUELMOR_MODEL_TRACE_LOG_H_
#define QUELMOR_MODEL_TRACE_LOG_H_

#include "base/print_template.h"
#include "model/conversion_state.h"

namespace quelmor {

inline constexpr char kTraceLogName[] = "Dbg.txt";

inline constexpr FixedString kTraceMarker0D = "%ld; OD-80\n\n";
inline constexpr FixedString kTraceMoveTo = "%ld; MoveTo %d\n;";
inline constexpr FixedString kTraceLineTo = "%ld; LineTo %d\n";
inline constexpr FixedString kTraceVertexList1A = "%ld; 1a - %d vertex\n";
inline constexpr FixedString kTraceViewEffect24 = "%ld; Vieweffect24 %x\n";
inline constexpr FixedString kTraceVertexList29 = "%ld; 29 - %d vertex\n";
inline constexpr FixedString kTraceFaceList2A = "%ld; 2a\n";
inline constexpr FixedString kTraceViewEffect39 = "%ld; Vieweffect39 %x\n";
inline constexpr FixedString kTraceFace3E = "%ld; 3e - %d\n";
inline constexpr FixedString kTraceFaceList7A = "%ld; 7a\n";

// The scan position for a trace line's "%ld".
inline std::int64_t TracePosition(const ConversionState& state) {
  return state.scanPosition;
}

template <FixedString kTemplate, typename... Args>
inline void TraceLine(ConversionState& state, const Args&... args) {
  if (TakesText(*state.trace)) Print<kTemplate>(*state.trace, args...);
}

}  // namespace quelmor

#endif  // QUELMOR_MODEL_TRACE_LOG_H_

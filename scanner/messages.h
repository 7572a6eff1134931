// The fatal messages of the scanner runtime, verbatim: hosts and their logs
// match on these texts.
#ifndef SEGMENTER_SCANNER_MESSAGES_H_
#define SEGMENTER_SCANNER_MESSAGES_H_

inline constexpr char fatal_message_format[] = "Custom error handler invoked: %s\n";

inline constexpr char msg_create_buffer[] = "out of dynamic memory in yy_create_buffer()";
inline constexpr char msg_ensure_stack[] = "out of dynamic memory in yyensure_buffer_stack()";
inline constexpr char msg_eob_missed[] = "fatal flex scanner internal error--end of buffer missed";
inline constexpr char msg_buffer_overflow[] = "fatal error - scanner input buffer overflow";
inline constexpr char msg_next_buffer[] = "out of dynamic memory in yy_get_next_buffer()";
inline constexpr char msg_no_action[] = "fatal flex scanner internal error--no action found";
inline constexpr char msg_jammed[] = "flex scanner jammed";

#endif  // SEGMENTER_SCANNER_MESSAGES_H_

#pragma once

// The room of the expression language: its texts and their normal form, how its operators
// bind (the one table that the parser and every writer ask), the parse into an expression
// stack and the one walk over it, the syntax check and the notes on reading, the clean-up
// of results, the function table, the writing of numbers, and the parameters (names that
// stand for constants, and their values written into a text). It uses the context alone.
// This face is all that other rooms and folders see of it.
#include "binding.h"
#include "expression_stack.h"
#include "expression_text.h"
#include "live_points.h"
#include "number_text.h"
#include "parameters.h"
#include "reading_notes.h"
#include "simplify.h"
#include "stack_walk.h"
#include "syntax_check.h"
#include "text_index.h"
#include "utf8.h"

#pragma once

// The room of the expression language: texts and their normal form, operator binding, the
// parse and the walk over it, the syntax check and reading notes, the clean-up, the function
// table, number writing and parameters. It uses the context alone; this face is all that
// other rooms see of it.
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

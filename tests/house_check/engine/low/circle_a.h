#pragma once

#include "circle_b.h"

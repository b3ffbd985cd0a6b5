#include "gridfixture.h"

// The segmentor records are templates over the reader; this unit checks
// that their header stands on its own.
#include "segmentation/records/segmentor_records.h"

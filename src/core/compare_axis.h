// Which vectors of a membership or incidence matrix are compared with one
// another: its columns (gene sets in columns) or its rows.
#ifndef VELLORIA_CORE_COMPARE_AXIS_H
#define VELLORIA_CORE_COMPARE_AXIS_H

namespace velloria {

enum class CompareAxis { columns, rows };

}  // namespace velloria

#endif

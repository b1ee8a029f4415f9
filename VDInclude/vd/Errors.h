#pragma once
/// Message texts that several components share.

namespace vd {

/// Sent through `vd::msg.error` when a component lacks a parameter; components append their own
/// and the parameter's name directly, without a separator ("...failed!Branch::pathSpline").
inline constexpr char ERROR_PARAMETER_MISSING[] = "Parameter Retrieval failed!";

} // namespace vd

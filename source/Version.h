#pragma once
/// The plug-in's name and version as the banner and the About dialog show them.

/// The product name in the start-up banner.
inline constexpr char kVerdoProduct[] = "Verdo 5.0";
/// The engine core's version.
inline constexpr char kCoreVersion[] = "5.0.2";

/// The build date in the compiler's form: three-letter month, day and year separated by blanks
/// ("Jan 11 2014"; a day below 10 is padded with a blank, "Jan  1 2014").
char const* VerdoBuildDate();

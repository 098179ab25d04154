// The one source file of the targets that build the suites' shared precompiled headers.

// Stands first on the consumer's include path: a kit header that brings in EGL fails the build.
#error "an installed kit header includes EGL's headers"

/* The shared library is made of the module archives; this file gives it one source of its own. */

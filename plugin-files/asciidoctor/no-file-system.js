// Stands in for the Node.js modules that the AsciiDoc converter tries to
// import: the page has no file system, so importing fails at once, as the
// converter expects outside Node.js.
throw new Error('no file system in the page');

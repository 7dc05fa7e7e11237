// The plot window.

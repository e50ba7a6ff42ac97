# Replaces the function `name` of the namespace `package` by `value` until
# the calling test ends: for checking a path that the machine cannot reach
# (a package missing) or must not take (a costly read).
local_replaced_binding <- function(name, value, package, env = parent.frame()) {
  ns <- asNamespace(package)
  original <- get(name, ns)
  unlockBinding(name, ns)
  assign(name, value, ns)
  restore <- bquote({
    assign(.(name), .(original), .(ns))
    lockBinding(.(name), .(ns))
  })
  do.call(on.exit, list(restore, add = TRUE), envir = env)
}

# The width of %2$*d is the second argument.
catch {format {%2$*d} 1 400000000 7}
catch {format {%1$*2$d} 1 400000000}
catch {format {%.*f} 400000000 1.0}

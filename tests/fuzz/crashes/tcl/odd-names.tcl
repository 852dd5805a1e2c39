namespace eval :x {}
namespace eval x: {namespace eval y {}}
namespace eval x {namespace eval :y {proc :p {} {}}}
namespace eval {a b} {}
namespace eval {a*[b]} {proc c {} {}}
namespace eval ::tcl {proc :p {} {}; variable :v 1}
proc :p {} {}
set :g 1
oo::class create :C
oo::object create ::tcl:::o

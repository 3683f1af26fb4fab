function f = private_function (name)
  % A handle to the private function name of the solvers' folder (the
  % folder of selvane_solve, whose private/ holds the engines and the
  % double-double residual): made while that folder is the current one, it
  % calls that function from anywhere.  Octave sees a private function by
  % name only from the functions of its parent folder, and the function
  % reached so must call no other function of its folder (exact_residual
  % calls none).
  here = cd (fullfile (fileparts (which ('selvane_solve')), 'private'));
  back = onCleanup (@() cd (here));
  f = str2func (name);
  info = functions (f);
  if (isempty (info.file))
    error ('private_function:notFound', 'private_function: no private function %s beside selvane_solve', name);
  end
end

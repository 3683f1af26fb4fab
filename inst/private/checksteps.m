function steps = checksteps (steps, caller)
  % The refinement steps a solver's call asked for, as a count: true is 10
  % (the solvers' default), false 0, and any count above 100 (Inf too)
  % 100.  Anything but a non-negative integer or logical scalar is refused
  % under the name of the solver caller.
  if (~(isnumeric (steps) || islogical (steps)) || ~isscalar (steps) || ~isreal (steps) ...
      || ~(steps >= 0) || steps ~= round (steps))
    error ('selvane:badArgument', '%s: steps must be a non-negative integer (or a logical)', caller);
  end
  if (islogical (steps))
    steps = 10 * double (steps);
  end
  steps = min (double (steps), 100);
end

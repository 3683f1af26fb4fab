function expect_error (nout, args, message)
  % The call must fail with exactly this message (Octave puts the name of
  % the MEX-file in front of it) and the identifier of its kind, leave its
  % inputs unchanged and leave Octave able to make a good call at once.
  [~, err] = call_selvane (nout, args);
  expect (! isempty (err), 'no error, expected "%s"', message);
  expect (any (strcmp (err.message, {message, ['selvane: ' message]})), ...
          'error "%s", expected "%s"', err.message, message);
  id = identifier_of (message);
  expect (strcmp (err.identifier, id), 'error "%s" has the identifier "%s", expected "%s"', ...
          message, err.identifier, id);
  p = draw_mode1 (1, 1, 1, 2);
  [out, err] = call_selvane (5, {1, 1, 1, p.x, p.y, p.G, p.B, 0, 1});
  expect (isempty (err) && out{5} == 0, 'a good call failed after "%s"', message);
end

function id = identifier_of (message)
  % The fixed messages have identifiers of their own; every message that
  % names an argument is selvane:badArgument.
  fixed = {
    'Wrong number of input arguments',  'selvane:nargin'
    'Wrong number of output arguments', 'selvane:nargout'
    'Wrong type of input arguments',    'selvane:notComplex'
    'First arguments is wrong',         'selvane:badMode'
    'Null denominator',                 'selvane:nullDenominator'
  };
  k = find (strcmp (message, fixed(:, 1)));
  if (isempty (k))
    id = 'selvane:badArgument';
  else
    id = fixed{k, 2};
  end
end
